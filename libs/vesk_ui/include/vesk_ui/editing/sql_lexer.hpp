#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// SQL split into tokens for highlighting, one line at a time.
namespace vesk_ui::editing {

enum class TokenKind : std::uint8_t {
    Keyword,
    Identifier,
    /// "name" and `name`, with doubled quotes inside.
    QuotedIdentifier,
    /// 'text' with doubled quotes inside, and $tag$ … $tag$ bodies.
    String,
    Number,
    /// -- to the end of the line, and /* … */.
    Comment,
    Operator,
    /// ( ) , ; . [ ] { }
    Punctuation,
    /// $1 and ?
    Parameter,
    /// Anything else that is not white space.
    Other,
};

/// A token of a line: bytes [start, end).
struct HighlightSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    TokenKind kind = TokenKind::Other;

    bool operator==(HighlightSpan const&) const = default;
};

/// Where a line ends: in plain code, or inside a construct that goes on to the next line.
struct LexState {
    enum class Mode : std::uint8_t { Code, BlockComment, String, QuotedIdentifier, BacktickIdentifier, DollarBody };
    Mode mode = Mode::Code;
    /// The tag of an open $tag$ body ("" for $$).
    std::string tag;

    bool operator==(LexState const&) const = default;
};

/// Appends the tokens of one line (without its '\n') to `spans`, starting in state `state`, and
/// returns the state the line ends in.
LexState lex_sql_line(std::string_view line, LexState state, std::vector<HighlightSpan>& spans);

/// True for the SQL keywords the highlighter marks, in any letter case.
bool is_sql_keyword(std::string_view word);

} // namespace vesk_ui::editing
