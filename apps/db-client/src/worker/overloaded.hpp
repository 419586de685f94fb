#pragma once

namespace db_client {

/// One callable from several lambdas, for `std::visit` over a closed set of alternatives.
template<typename... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Clang before 17 deduces aggregate templates only with a guide.
template<typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace db_client
