#pragma once

#include <string>

namespace vesk_actions::resource {

/// An invocation ready to travel: its payload kind and the payload's JSON text.
struct EncodedAction {
    std::string kind;
    std::string payload;

    bool operator==(EncodedAction const&) const = default;
};

/// A failed encode or dispatch; only ever displayed.
struct ActionError {
    std::string message;
};

/// Marks an encoded action as a typed operation of `kind`, so that the host hands it to the
/// root widget's typed-action hooks instead of the replicated-action path.
EncodedAction enforce_operation_type(EncodedAction action, std::string_view kind);

} // namespace vesk_actions::resource
