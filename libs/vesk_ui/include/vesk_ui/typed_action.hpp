#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vesk_ui {

/// Identifies one invocation of a typed action while its answer is owed.
using InvocationId = std::array<std::uint8_t, 16>;

/// How the invoker wants a typed action performed.
enum class TypedActionMode : std::uint8_t {
    Off = 0,
    Deferred = 1,  ///< may answer later through polling
    Immediate = 2, ///< must answer now
};

namespace typed {
struct NotHandled { };
/// Performed; done.
struct Done { };
/// Accepted; the answer comes through polling.
struct Pending { };
/// Refused or failed at once, with the text to show.
struct Rejected {
    std::string message;
};
struct Completed { };
struct Cancelled {
    std::string message;
};
struct Failed {
    std::string code;
    std::string message;
};
} // namespace typed

/// The answer to performing or starting a typed action.
using TypedAnswer = std::variant<typed::NotHandled, typed::Done, typed::Pending, typed::Rejected>;

/// How an in-flight typed action ended, reported by polling.
struct TypedOutcome {
    InvocationId invocation {};
    std::uint8_t kind = 0;
    std::variant<typed::Completed, typed::Cancelled, typed::Failed> end;
};

} // namespace vesk_ui
