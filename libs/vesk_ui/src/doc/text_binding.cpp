#include "vesk_ui/doc/text_binding.hpp"

#include <string_view>

#include "vesk_ui/editing/text_changes.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::doc {

using namespace editing;

TextBinding::TextBinding(vesk_doc::Document& document, vesk_doc::ObjId text)
    : m_document(&document)
    , m_text(text)
{
}

bool TextBinding::binds(vesk_doc::Document const& document, vesk_doc::ObjId text) const
{
    return &document == m_document && text == m_text;
}

void TextBinding::pull(EditSession& session)
{
    if (!m_document->has_open_transaction())
        m_spliced = false;
    // An unmoved revision means an unchanged text; reading a large text is what this saves.
    std::uint64_t const revision = m_document->revision();
    if (m_revision == revision)
        return;
    auto const text = m_document->text(m_text);
    if (!text)
        return; // the object is gone; whoever binds will bind the one that replaced it
    session.apply_remote(text_changes(session.text(), *text));
    m_revision = revision;
}

void TextBinding::share(EditSession const& session, AppliedEdit const& edit)
{
    if (m_revision != m_document->revision())
        return; // the session does not hold the document's text; the next pull brings it back
    std::string_view const text = session.text();
    std::size_t const position = count_scalars(text.substr(0, edit.edit.offset));
    std::size_t const removed = count_scalars(edit.removed_text);
    if (!m_document->splice_text(m_text, position, removed, edit.edit.inserted)) {
        m_revision.reset();
        return;
    }
    m_revision = m_document->revision();
    m_spliced = true;
}

bool TextBinding::has_uncommitted_edits() const { return m_spliced && m_document->has_open_transaction(); }

} // namespace vesk_ui::doc
