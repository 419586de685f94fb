/*
 * Modal card that holds a statement, or any other question, until it is answered. open wraps the
 * SQL in a Confirmation whose handler passes the original text to the run handler on acceptance.
 * ask stores the question and handler, and m_sql doubles as the open flag. answer clears m_sql and
 * calls the handler at most once. Drawing, hit testing, cursor and accessibility all use
 * card_rect, cancel_rect and run_rect, so painted and clickable areas agree. Keys, left clicks and
 * semantic activations all end in answer.
 */
#include "confirmation_card.hpp"

#include <algorithm>
#include <utility>

#include "vesk_ui/button.hpp"
#include "vesk_ui/layout.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

constexpr std::string_view TITLE = "Run destructive statement?";
constexpr std::string_view NOTE = "This cannot be undone by the database client.";
constexpr std::string_view RUN_ID = "db.confirm.run";
constexpr std::string_view CANCEL_ID = "db.confirm.cancel";
// At most this many UTF-8 characters of the text are drawn in the box.
constexpr std::size_t SQL_CHARACTERS = 220;

/// The first `count` characters of a UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Only lead bytes are counted, not 10xxxxxx continuation bytes; the cut falls just before
        // the lead byte numbered count. For "héllo" with count 2, the l at byte 3 triggers it and
        // "hé" (3 bytes) is returned. A shorter text is returned whole.
        if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80 && seen++ == count)
            return text.substr(0, index);
    }
    return text;
}

AccessNode button_node(std::string_view label, std::string_view id, Rect rect, bool focused)
{
    AccessNode node;
    node.role = AccessRole::Button;
    node.label = std::string(label);
    node.action_id = std::string(id);
    node.rect = rect;
    node.states.focusable = true;
    node.states.focused = focused;
    return node;
}

} // namespace

void ConfirmationCard::open(std::string sql, std::string connection)
{
    // The copy is made before sql is moved into the handler, so both the box and the handler get
    // the text.
    std::string shown = sql;
    ask({ std::string(TITLE), std::move(connection), std::move(shown), std::string(NOTE), "Run" },
        [this, sql = std::move(sql)](bool run) {
            // With no run handler set, accepting only closes the card.
            if (run && m_on_run)
                m_on_run(sql);
        });
}

void ConfirmationCard::ask(Confirmation question, AnswerHandler on_answer)
{
    // Setting m_sql opens the card. A second ask replaces the pending question and handler without
    // calling the old one, and focus goes back to Cancel.
    m_sql = question.shown;
    m_question = std::move(question);
    m_on_answer = std::move(on_answer);
    m_run_focused = false;
}

void ConfirmationCard::answer(bool run)
{
    // A closed card ignores the answer, so repeated Escape or clicks do nothing.
    if (!std::exchange(m_sql, std::nullopt))
        return;
    // Taken out first: the handler may ask the next question.
    if (auto on_answer = std::exchange(m_on_answer, {}))
        on_answer(run);
}

Rect ConfirmationCard::card_rect() const
{
    Rect const window = rect();
    // The card is 238 tall and at most 520 wide, centred; in a 400-wide window it is 400 wide.
    return layout::centered(window, { std::min(window.width(), 520.0), 238 });
}

Rect ConfirmationCard::cancel_rect() const
{
    Rect const card = card_rect();
    // Cancel is 88×32, and Run (76×32) sits 10 to its right. Both are 16 above the card's bottom.
    return { card.right - 194, card.bottom - 48, card.right - 106, card.bottom - 16 };
}

Rect ConfirmationCard::run_rect() const
{
    Rect const card = card_rect();
    return { card.right - 96, card.bottom - 48, card.right - 20, card.bottom - 16 };
}

std::optional<Layer> ConfirmationCard::layer() const
{
    return is_open() ? std::optional(Layer { LayerKind::Modal, card_rect() }) : std::nullopt;
}

void ConfirmationCard::draw(DrawContext& context)
{
    if (!m_sql)
        return;
    Theme const& theme = context.theme;
    // The scrim dims the whole widget area, not just the card.
    context.scene.fill_rect(rect(), paint::with_alpha(theme.colors.scrim, 96));
    Rect const card = card_rect();
    surface::card(context.scene, theme, card, std::min(10.0, card.height() / 2));
    context.text.draw_text(context.scene, m_question.title, 18, theme.colors.text, { card.left + 24, card.top + 22 },
        card.width() - 48, Font::UiStrong);
    context.text.draw_text(context.scene, m_question.context, 12, theme.colors.muted, { card.left + 24, card.top + 50 },
        card.width() - 48);

    Rect const code { card.left + 24, card.top + 74, card.right - 24, card.top + 162 };
    context.scene.fill_rounded_rect(code, 6, theme.colors.header);
    context.scene.stroke_rounded_rect(code, 6, 1, surface::edge_outline(theme));
    context.scene.push_clip(code, 6);
    // After truncation, lines split at '\n' are drawn until y passes the box bottom. The clip cuts
    // off a partly visible last line.
    std::string_view sql = first_characters(*m_sql, SQL_CHARACTERS);
    double const line_height = context.text.line_metrics(12, Font::Code).height;
    double y = code.top + 8;
    while (!sql.empty() && y < code.bottom) {
        // With no newline, find returns npos and min turns it into the whole remainder.
        std::size_t const end = std::min(sql.find('\n'), sql.size());
        context.text.draw_text(context.scene, sql.substr(0, end), 12, theme.colors.text, { code.left + 10, y },
            code.width() - 20, Font::Code);
        // end+1 would run past the end on the last line, so it is clamped to the size.
        sql.remove_prefix(std::min(end + 1, sql.size()));
        y += line_height;
    }
    context.scene.pop_layer();
    context.text.draw_text(context.scene, m_question.note, 11.5, theme.colors.muted,
        { card.left + 24, code.bottom + 10 }, card.width() - 48);

    Rect const cancel = cancel_rect();
    Rect const run = run_rect();
    // Keyboard focus shows on exactly one button: Cancel unless m_run_focused.
    Button::paint(context.scene, context.text, theme, cancel, "Cancel",
        { ButtonStyle::Normal, cancel.contains(m_pointer), false, !m_run_focused, 12, 6 });
    Button::paint(context.scene, context.text, theme, run, m_question.accept_label,
        { ButtonStyle::Emphasised, run.contains(m_pointer), false, m_run_focused, 12, 6 });
}

CursorShape ConfirmationCard::cursor_shape(Point position) const
{
    return cancel_rect().contains(position) || run_rect().contains(position) ? CursorShape::Pointer
                                                                             : CursorShape::Default;
}

std::optional<AccessNode> ConfirmationCard::accessibility() const
{
    if (!m_sql)
        return std::nullopt;
    AccessNode card;
    card.id = "db.confirmation";
    card.role = AccessRole::Dialog;
    card.label = m_question.title;
    card.description = m_question.context;
    card.value = *m_sql;
    card.rect = card_rect();
    card.children = { button_node("Cancel", CANCEL_ID, cancel_rect(), !m_run_focused),
        button_node(m_question.accept_label, RUN_ID, run_rect(), m_run_focused) };
    return card;
}

bool ConfirmationCard::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    // Only Activate, on one of the two buttons, while the card is open. Anything else is left to
    // other widgets.
    if (!m_sql || value.kind != ActionKind::Activate || (control_id != RUN_ID && control_id != CANCEL_ID))
        return false;
    answer(control_id == RUN_ID);
    // Layout is requested because the closed card drops out of the app's children.
    context.request_layout();
    return true;
}

bool ConfirmationCard::on_key_press(Context& context, KeyPress const& key)
{
    bool const shortcut = key.modifiers.control || key.modifiers.super;
    switch (key.key) {
    case Key::Escape:
        answer(false);
        break;
    case Key::Enter:
        // Control or Super with Enter runs regardless of focus; plain Enter presses whichever
        // button is focused.
        answer(shortcut || m_run_focused);
        break;
    case Key::Space:
        answer(m_run_focused);
        break;
    case Key::Tab:
    case Key::Backtab:
    case Key::Left:
    case Key::Right:
        // With two buttons, each of these keys just flips focus.
        m_run_focused = !m_run_focused;
        break;
    case Key::Character:
        if (shortcut && key.character == U'w')
            answer(false);
        break;
    default:
        break;
    }
    // Modal: whatever else was typed goes nowhere.
    context.request_frame();
    return true;
}

bool ConfirmationCard::on_pointer_move(Context& context, PointerMove const& move)
{
    // Stored only for hover highlighting when drawing.
    m_pointer = move.position;
    context.request_frame();
    return true;
}

bool ConfirmationCard::on_pointer_press(Context& context, PointerPress const& press)
{
    // Only a left press on a button answers; presses elsewhere on the modal are still consumed.
    if (press.button == PointerButton::Left) {
        if (cancel_rect().contains(press.position))
            answer(false);
        else if (run_rect().contains(press.position))
            answer(true);
    }
    context.request_layout();
    return true;
}

} // namespace db_client::app
