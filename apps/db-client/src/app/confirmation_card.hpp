#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vesk_ui/widget.hpp"

namespace db_client::app {

/// What a confirmation card asks: its title, the line under it, the text shown in its box, the
/// note below the box, and the accepting button's label.
struct Confirmation {
    std::string title;
    std::string context;
    std::string shown;
    std::string note;
    std::string accept_label;
};

/// The card that holds back a statement which may change data until someone answers: Run hands
/// the text as it was asked for to the run handler, Cancel drops it. It asks other questions the
/// same way (`ask`: "Replace?" before an export takes an existing file's name). A modal layer
/// while open.
///
/// Keys: Escape and Control+W cancel, Control+Enter runs, Tab and the arrows move between the
/// two buttons (Cancel first, so a stray Enter changes nothing), Enter and Space press the one
/// focused. UI thread only.
class ConfirmationCard final : public vesk_ui::Widget {
public:
    using RunHandler = std::function<void(std::string const& sql)>;
    /// Receives true when the card was accepted, false when it was cancelled.
    using AnswerHandler = std::function<void(bool accepted)>;

    void set_run_handler(RunHandler handler) { m_on_run = std::move(handler); }

    /// Shows the card for `sql`; `connection` is the line naming where it would run.
    void open(std::string sql, std::string connection);
    /// Shows the card for `question`; `on_answer` receives the answer once.
    void ask(Confirmation question, AnswerHandler on_answer);
    /// Answers: true runs the text held (or accepts the question), false drops it; the card
    /// closes either way.
    void answer(bool run);
    bool is_open() const { return m_sql.has_value(); }
    /// The text shown in the box: the statement held back, or the question's text.
    std::optional<std::string> const& sql() const { return m_sql; }
    bool run_focused() const { return m_run_focused; }
    vesk_ui::Rect card_rect() const;
    vesk_ui::Rect cancel_rect() const;
    vesk_ui::Rect run_rect() const;

    std::string_view type_name() const override { return "db_client::app::ConfirmationCard"; }
    void draw(vesk_ui::DrawContext& context) override;
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    bool perform_semantic_action(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value) override;
    std::optional<vesk_ui::Layer> layer() const override;

protected:
    bool on_key_press(vesk_ui::Context& context, vesk_ui::KeyPress const& key) override;
    bool on_pointer_move(vesk_ui::Context& context, vesk_ui::PointerMove const& move) override;
    bool on_pointer_press(vesk_ui::Context& context, vesk_ui::PointerPress const& press) override;
    bool on_text_commit(vesk_ui::Context&, vesk_ui::TextCommit const&) override { return true; }
    bool on_preedit(vesk_ui::Context&, vesk_ui::Preedit const&) override { return true; }

private:
    std::optional<std::string> m_sql;
    Confirmation m_question;
    AnswerHandler m_on_answer;
    RunHandler m_on_run;
    vesk_ui::Point m_pointer;
    bool m_run_focused = false;
};

} // namespace db_client::app
