# vesk_add_fuzzer(NAME SOURCES ... LIBS ... [SEEDS dir])
# A libFuzzer program, built only when VESK_FUZZ is ON (the fuzz preset: clang with ASan and
# UBSan). SEEDS names a folder of starting inputs; ./dev fuzz finds it as build/fuzz/seeds/NAME.
option(VESK_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VESK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VESK_FUZZ needs clang (cmake --preset fuzz)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The conventional switch for code that must behave differently under a fuzzer, such as
  # accepting records whose checksums it could never forge.
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
    # Clang before 19 still announces C++20 concepts as incomplete, which hides libstdc++'s
    # std::expected; what std::expected needs of them is there from clang 16 on.
    add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L)
  endif()
endif()

function(vesk_add_fuzzer name)
  if(NOT VESK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(ARG_SEEDS)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/seeds)
    file(CREATE_LINK ${ARG_SEEDS} ${CMAKE_BINARY_DIR}/seeds/${name} SYMBOLIC)
  endif()
endfunction()
