/*
 * Splits a script into statement ranges and finds the statement a caret offset falls in.
 * split_statements reads tokens from SqlScanner, ignores comments, and opens a range at the first
 * other token after a semicolon. For each statement, BodyDepth watches the words so that
 * semicolons inside the BEGIN … END body of CREATE TRIGGER, FUNCTION or PROCEDURE do not end it.
 * statement_at then maps a caret to one of these ranges, using line breaks to settle positions
 * between statements.
 */
#include "sql_statements.hpp"

#include <utility>

namespace db_client {

namespace {

/// Follows BEGIN … END blocks in the body of a routine or trigger, where semicolons end the
/// inner statements only. CASE opens a block too, since its END closes one; END IF, END LOOP,
/// END WHILE and END REPEAT close blocks that never counted.
class BodyDepth {
public:
    void see_word(std::string_view word, bool first_in_statement)
    {
        // Reads and clears the after-END flag in one step, so it affects only the word that
        // directly follows END.
        bool const after_end = std::exchange(m_after_end, false);
        if (first_in_statement) {
            m_creates = is_keyword(word, "CREATE");
            m_routine = false;
            m_depth = 0;
            return;
        }
        if (!m_creates)
            return;
        // At depth 0, TRIGGER, FUNCTION or PROCEDURE anywhere after CREATE marks a routine; from
        // then on BEGIN opens blocks.
        if (m_depth == 0 && (is_keyword(word, "TRIGGER") || is_keyword(word, "FUNCTION") || is_keyword(word, "PROCEDURE")))
            m_routine = true;
        if (!m_routine)
            return;
        // After END, the words IF, LOOP, WHILE and REPEAT give back the depth that END took, since
        // their openers never added any; END CASE only returns, because its CASE was counted.
        // Example: in BEGIN IF x THEN y; END IF; END, the depth goes 1, then 0, then back to 1,
        // then 0.
        if (after_end) {
            if (is_keyword(word, "IF") || is_keyword(word, "LOOP") || is_keyword(word, "WHILE") || is_keyword(word, "REPEAT"))
                ++m_depth;
            if (is_keyword(word, "CASE") || is_keyword(word, "IF") || is_keyword(word, "LOOP") || is_keyword(word, "WHILE")
                || is_keyword(word, "REPEAT"))
                return;
        }
        // CASE counts only once inside a body, where its END closes it.
        if (is_keyword(word, "BEGIN") || (m_depth > 0 && is_keyword(word, "CASE"))) {
            ++m_depth;
        } else if (m_depth > 0 && is_keyword(word, "END")) {
            --m_depth;
            m_after_end = true;
        }
    }

    // Any token that is not a word clears the flag, so in "END; IF" the IF is not read as END IF.
    void see_other() { m_after_end = false; }
    bool inside_body() const { return m_depth > 0; }
    // Called at each semicolon that ends a statement, so every statement starts from depth 0.
    void reset() { *this = {}; }

private:
    std::size_t m_depth = 0;
    bool m_creates = false;
    bool m_routine = false;
    bool m_after_end = false;
};

bool has_line_break(std::string_view text) { return text.find('\n') != std::string_view::npos; }

} // namespace

std::vector<StatementRange> split_statements(std::string_view sql, SqlDialect dialect)
{
    std::vector<StatementRange> statements;
    std::optional<StatementRange> current;
    BodyDepth body;
    SqlScanner scanner(sql, dialect);
    while (auto token = scanner.next()) {
        // Comments neither open nor extend a range, so each range starts and ends on a real token.
        if (token->kind == SqlTokenKind::Comment)
            continue;
        // Only a semicolon outside a routine body ends a statement; an empty piece such as ";;"
        // adds nothing, because current is empty then.
        if (token->kind == SqlTokenKind::Semicolon && !body.inside_body()) {
            if (current) {
                current->terminator_end = token->end;
                statements.push_back(*current);
            }
            current.reset();
            body.reset();
            continue;
        }
        bool const first = !current;
        // The first token sets begin; end and terminator_end then follow every later token, so
        // terminator_end equals end until a semicolon moves it past.
        if (first)
            current = StatementRange { token->begin, token->end, token->end };
        current->end = token->end;
        current->terminator_end = token->end;
        if (token->kind == SqlTokenKind::Word)
            body.see_word(sql.substr(token->begin, token->end - token->begin), first);
        else
            body.see_other();
    }
    // A last statement without a semicolon is kept, with terminator_end equal to end.
    if (current)
        statements.push_back(*current);
    return statements;
}

std::optional<std::size_t> statement_at(std::span<StatementRange const> statements, std::string_view sql, std::size_t caret)
{
    if (statements.empty())
        return std::nullopt;
    for (std::size_t index = 0; index < statements.size(); ++index) {
        StatementRange const& statement = statements[index];
        // The ranges are in order, so the first one whose terminator_end is not before the caret
        // is the candidate; a caret just after a semicolon still belongs to that statement.
        if (caret > statement.terminator_end)
            continue;
        if (caret >= statement.begin || index == 0)
            return index;
        std::size_t const previous_end = statements[index - 1].terminator_end;
        // Between two statements, if no newline lies between the previous terminator and the
        // caret, the caret is still on the previous statement's last line. Example: in "a;  \nb",
        // a caret before the newline gives a, and one after it gives b.
        bool const on_previous_line = !has_line_break(sql.substr(previous_end, caret - previous_end));
        return on_previous_line ? index - 1 : index;
    }
    // A caret past every terminator belongs to the last statement.
    return statements.size() - 1;
}

} // namespace db_client
