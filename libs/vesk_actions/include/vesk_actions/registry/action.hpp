#pragma once

#include <expected>
#include <string>

#include "vesk_doc/document.hpp"

namespace vesk_actions::registry {

/// A replicated action decoded from its payload, ready to apply to a document. Programs
/// implement one per payload kind; the registry's decoders make them.
class Action {
public:
    virtual ~Action() = default;

    /// The action's variant with its fields and values, for logs.
    virtual std::string debug_text() const = 0;
    /// Writes the action's effect into the document's open transaction.
    [[nodiscard]] virtual std::expected<void, vesk_doc::Error> apply(vesk_doc::Document& doc) const = 0;
    /// True for an action that changes only this replica: dispatch applies it and hands it to no
    /// transport.
    virtual bool is_local_only() const = 0;
    /// True when dispatch commits the document right after applying, so that the change has its
    /// hash (and the reported heads include it) before the action travels.
    virtual bool commits_on_apply() const = 0;
};

} // namespace vesk_actions::registry
