#pragma once

#include <cstdint>
#include <optional>

#include "vesk_doc/document.hpp"
#include "vesk_ui/editing/edit_session.hpp"

namespace vesk_ui::doc {

/// Keeps an edit session and a text object of a shared document in step.
///
/// How it works:
///   1. a local edit is spliced into the text object as soon as the session has applied it, in
///      the document's positions (characters), joining the document's open transaction;
///   2. pulling reads the object's text only when the document's revision moved since the
///      binding last looked, and applies what differs from the session's text to the session as
///      edits made by someone else, so the caret, the selection and the undo history follow
///      them instead of being reset;
///   3. the holder pulls before every local edit as well, so an edit is never spliced where its
///      position means something else.
/// UI thread only; the document must outlive the binding.
class TextBinding {
public:
    TextBinding(vesk_doc::Document& document, vesk_doc::ObjId text);

    bool binds(vesk_doc::Document const& document, vesk_doc::ObjId text) const;
    bool binds(vesk_doc::Document const& document) const { return &document == m_document; }

    /// Brings the session to the text object's content, if anything was written since.
    void pull(editing::EditSession& session);
    /// Shares a local edit the session has just applied to its text.
    void share(editing::EditSession const& session, editing::AppliedEdit const& edit);
    /// True while local edits wait in the document's open transaction.
    bool has_uncommitted_edits() const;

private:
    vesk_doc::Document* m_document;
    vesk_doc::ObjId m_text;
    /// The document's revision when the session last held the object's text; none until the
    /// first pull, and again after a splice failed, so that the next pull repairs the session.
    std::optional<std::uint64_t> m_revision;
    bool m_spliced = false;
};

} // namespace vesk_ui::doc
