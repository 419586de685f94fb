/*
 * A modal palette that searches for actions and runs them. While searching, its rows are the
 * current resource's verbs whose normalised labels contain the query, followed by hits from each
 * search provider. A chosen row is resolved to a verb, and advance walks it through the remaining
 * steps: asking for a parameter value, confirming a destructive verb, and invoking it on the host.
 * The stage decides how keys are read. A pending invocation is polled on each sync until it ends
 * or Escape cancels it, after which the palette returns to searching with the earlier query
 * restored.
 */
#include "vesk_ui/palette/command_palette.hpp"

#include <algorithm>
#include <utility>

#include "overloaded.hpp"
#include "vesk_ui/row_scroll.hpp"
#include "vesk_ui/search/provider/search_text.hpp"

namespace vesk_ui::palette {

namespace {

std::string done_text(std::string_view label) { return std::string(label) + " — done"; }

/// True when both would give the same rows: the same label and the same verbs, labelled alike.
bool shows_the_same(vesk_actions::resource::Resource const& shown, vesk_actions::resource::Resource const& next)
{
    // Verbs are compared in order by id and label only, so a change in any other verb field does
    // not rebuild the rows.
    return shown.label == next.label
        && std::ranges::equal(shown.verbs, next.verbs, [](auto const& left, auto const& right) {
               return left.verb_id == right.verb_id && left.label == right.label;
           });
}

} // namespace

bool is_palette_shortcut(KeyPress const& key)
{
    // Opens on command+K without Shift, or command+Shift+P, never with Alt; the letters are
    // compared in lower case.
    bool const command = key.modifiers.control || key.modifiers.super;
    if (key.key != Key::Character || !command || key.modifiers.alt)
        return false;
    return (key.character == U'k' && !key.modifiers.shift) || (key.character == U'p' && key.modifiers.shift);
}

CommandPalette::CommandPalette(std::string id, ActionHost& host)
    : m_id(std::move(id))
    , m_host(host)
    , m_field(m_id + ".field")
{
    m_field.set_label("Search");
}

void CommandPalette::add_provider(std::shared_ptr<search::provider::SearchProvider const> provider)
{
    m_providers.push_back(std::move(provider));
    // A closed palette gets its rows when it is next opened.
    if (m_open)
        refresh_rows();
}

void CommandPalette::set_resource(vesk_actions::resource::Resource resource, std::string resource_namespace)
{
    // Decided before the move, while the old resource is still held.
    bool const rows_change = !m_resource || !shows_the_same(*m_resource, resource);
    m_resource = std::move(resource);
    m_resource_namespace = std::move(resource_namespace);
    // Only the search stage shows resource rows; other stages keep their own rows until
    // back_to_search.
    if (rows_change && m_open && m_stage == Stage::Searching)
        refresh_rows();
}

void CommandPalette::open(Context& context, Rect bounds)
{
    m_open = true;
    m_notice.reset();
    m_query.clear();
    // Reopening while an invocation is pending shows the waiting stage; otherwise searching starts
    // from an empty query.
    m_stage = m_pending ? Stage::Waiting : Stage::Searching;
    m_target.reset();
    m_prompt.clear();
    place(bounds);
    // set_field also places the field, so it must run after place has set the bounds.
    set_field("");
    m_field.set_focused(true);
    refresh_rows();
    context.set_focus(*this);
    context.request_frame();
}

void CommandPalette::close(Context& context)
{
    m_open = false;
    m_field.set_focused(false);
    set_rect({});
    context.clear_focus();
    context.request_frame();
}

void CommandPalette::move_selection(int step)
{
    if (m_rows.empty())
        return;
    auto const last = std::ptrdiff_t(m_rows.size()) - 1;
    // With no selection, from is -1, so a step of 1 selects row 0. The target is clamped to the
    // list, for example step 10 from row 3 of 5 gives row 4.
    std::ptrdiff_t const from = m_selected ? std::ptrdiff_t(*m_selected) : -1;
    auto const to = std::size_t(std::clamp<std::ptrdiff_t>(from + step, 0, last));
    m_selected = to;
    // Keep the selected row among the visible ones.
    if (to < m_first_visible)
        m_first_visible = to;
    else if (to >= m_first_visible + VISIBLE_ROWS)
        m_first_visible = to + 1 - VISIBLE_ROWS;
}

void CommandPalette::run_selected(Context& context)
{
    if (!shows_list() || !m_selected)
        return;
    // The row is resolved at run time, so a result whose provider or resource no longer offers it
    // fails with a notice instead.
    auto target = resolve(m_rows[*m_selected]);
    if (!target) {
        m_notice = Notice { "This result is no longer available", Notice::Tone::Failed };
        return;
    }
    advance(context, std::move(*target));
}

void CommandPalette::sync(Context& context)
{
    // An ordinary poll, not a cancel; answer keeps waiting when the host has no outcome yet.
    if (m_pending)
        answer(m_host.poll(context, m_pending->invocation, false), false);
}

std::optional<Layer> CommandPalette::layer() const
{
    return m_open ? std::optional(Layer { LayerKind::Modal, panel_rect() }) : std::nullopt;
}

// Frames keep coming while an invocation is pending, so sync keeps polling.
bool CommandPalette::needs_frame(TimePoint) const { return m_pending.has_value(); }

void CommandPalette::apply_layout(Context&, Rect rect)
{
    if (m_open)
        place(rect);
}

bool CommandPalette::on_key_press(Context& context, KeyPress const& key) { return m_open && on_key(context, key); }

bool CommandPalette::on_pointer_press(Context& context, PointerPress const& press)
{
    if (!m_open)
        return false;
    // A click outside the panel closes the palette and is consumed.
    if (!panel_rect().contains(press.position)) {
        close(context);
        return true;
    }
    for (std::size_t visible = 0; shows_list() && visible < VISIBLE_ROWS; ++visible) {
        std::size_t const index = m_first_visible + visible;
        // The visible slot is mapped to the absolute row index by adding the first visible row.
        if (index < m_rows.size() && row_rect(visible).contains(press.position)) {
            m_selected = index;
            run_selected(context);
            context.request_frame();
            return true;
        }
    }
    // Any other click inside the panel goes to the field and is consumed whether or not the field
    // takes it.
    pass_to_field(context, press);
    return true;
}

bool CommandPalette::on_pointer_move(Context& context, PointerMove const& move)
{
    return m_open && pass_to_field(context, move);
}

bool CommandPalette::on_pointer_release(Context& context, PointerRelease const& release)
{
    return m_open && pass_to_field(context, release);
}

bool CommandPalette::on_wheel(Context& context, Wheel const& wheel)
{
    if (!m_open)
        return false;
    if (shows_list() && parts().list.contains(wheel.position)) {
        m_first_visible
            = rows::scrolled(m_first_visible, rows::wheel_rows(wheel.delta_y), m_rows.size(), VISIBLE_ROWS);
        context.request_frame();
    }
    // Nothing under the open palette scrolls.
    return true;
}

bool CommandPalette::on_text_commit(Context& context, TextCommit const& commit)
{
    return m_open && pass_to_field(context, commit);
}

bool CommandPalette::on_preedit(Context& context, Preedit const& preedit)
{
    return m_open && pass_to_field(context, preedit);
}

bool CommandPalette::pass_to_field(Context& context, Event const& event)
{
    if (!takes_typing())
        return false;
    bool const taken = m_field.handle_event(context, event);
    // The query follows the field only while searching; in other stages the field holds a value or
    // is empty.
    if (m_stage == Stage::Searching && m_field.text() != m_query) {
        m_query = m_field.text();
        refresh_rows();
    }
    return taken;
}

bool CommandPalette::on_key(Context& context, KeyPress const& key)
{
    // Every key requests a frame, whether or not it changes anything.
    context.request_frame();
    switch (m_stage) {
    case Stage::Searching:
        return on_search_key(context, key);
    case Stage::ChoosingVerb:
        return on_verb_key(context, key);
    case Stage::AskingValue:
        if (key.key == Key::Enter && m_target) {
            m_target->value = m_field.text();
            // The entered text becomes the value and the target goes through advance again, which
            // can now ask for confirmation or run. Clearing m_target first lets advance store a
            // new one.
            advance(context, *std::exchange(m_target, std::nullopt));
            return true;
        }
        if (key.key == Key::Escape) {
            back_to_search(context);
            return true;
        }
        pass_to_field(context, key);
        return true;
    case Stage::Confirming:
        // Only Enter and Escape answer the question; other keys are swallowed.
        if (key.key == Key::Enter || key.key == Key::Escape)
            answer_confirmation(context, key.key == Key::Enter);
        return true;
    case Stage::Waiting:
        // Escape while waiting polls with cancel set; answer decides whether the pending
        // invocation ends.
        if (key.key == Key::Escape && m_pending)
            answer(m_host.poll(context, m_pending->invocation, true), true);
        return true;
    }
    return false;
}

void CommandPalette::answer_confirmation(Context& context, bool yes)
{
    if (m_stage != Stage::Confirming || !m_target)
        return;
    if (yes) {
        m_target->confirmed = true;
        advance(context, *std::exchange(m_target, std::nullopt));
        return;
    }
    // Declining shows a notice and returns to the search with the query kept.
    m_notice = Notice { "Not run: " + m_target->verb.label, Notice::Tone::Info };
    back_to_search(context);
}

bool CommandPalette::on_search_key(Context& context, KeyPress const& key)
{
    switch (key.key) {
    case Key::Up: move_selection(-1); return true;
    case Key::Down: move_selection(1); return true;
    case Key::PageUp: move_selection(-int(VISIBLE_ROWS)); return true;
    case Key::PageDown: move_selection(int(VISIBLE_ROWS)); return true;
    case Key::Enter: run_selected(context); return true;
    case Key::Escape: close(context); return true;
    // Tab opens the selected provider result's verb list; it does nothing for resource rows.
    case Key::Tab: list_verbs(); return true;
    case Key::Right: {
        // At the end of the query there is nowhere for the caret to go: Right opens the result.
        auto const review = m_field.text_review();
        // True only with no selected text and the caret after the last byte; without a text
        // review, Right goes to the field.
        bool const at_end = review && review->selection_start == review->selection_end
            && review->selection_end == m_field.text().size();
        if (at_end && list_verbs())
            return true;
        break;
    }
    default: break;
    }
    pass_to_field(context, key);
    return true;
}

bool CommandPalette::on_verb_key(Context& context, KeyPress const& key)
{
    switch (key.key) {
    case Key::Up: move_selection(-1); break;
    case Key::Down: move_selection(1); break;
    // Stepping by the row count is clamped to the first or last row.
    case Key::Home: move_selection(-int(m_rows.size())); break;
    case Key::End: move_selection(int(m_rows.size())); break;
    case Key::Enter: run_selected(context); break;
    case Key::Escape:
    case Key::Left:
    case Key::Backtab: back_to_search(context); break;
    default: break;
    }
    // Every key is consumed in this stage, so typing does not reach the field.
    return true;
}

bool CommandPalette::list_verbs()
{
    // Only provider rows have a verb list; resource rows, and rows whose result has no verbs,
    // return false and leave the rows unchanged.
    if (!m_selected || !m_rows[*m_selected].provider)
        return false;
    PaletteRow const hit_row = m_rows[*m_selected];
    // The search result is rebuilt from the row to recover its action address.
    search::provider::SearchResult const hit { hit_row.category, hit_row.title, hit_row.subtitle, hit_row.action_key };
    auto const address = hit.action_address();
    auto const resource = address ? m_providers[*hit_row.provider]->resolve(*address) : std::nullopt;
    if (!resource || resource->verbs.empty())
        return false;
    m_rows.clear();
    for (auto const& verb : resource->verbs)
        m_rows.push_back({ verb.label, hit_row.title, hit_row.category, hit_row.provider, hit_row.action_key, verb.verb_id });
    m_stage = Stage::ChoosingVerb;
    m_prompt = "Actions for " + hit_row.title;
    m_first_visible = 0;
    m_selected = 0;
    return true;
}

void CommandPalette::refresh_rows()
{
    m_rows.clear();
    if (m_resource) {
        // Resource verbs are matched by substring on normalised text, in the resource's order,
        // ahead of provider hits.
        std::string const wanted = search::provider::normalize_search_text(m_query);
        for (auto const& verb : m_resource->verbs) {
            if (search::provider::normalize_search_text(verb.label).find(wanted) == std::string::npos)
                continue;
            m_rows.push_back({ verb.label, m_resource->label, m_resource->label, std::nullopt, {}, verb.verb_id });
        }
    }
    // Providers are searched only for a non-empty query, up to RESULTS_PER_PROVIDER hits each. The
    // provider's index is stored so resolve can ask it again.
    if (!m_query.empty()) {
        for (std::size_t index = 0; index < m_providers.size(); ++index) {
            for (auto& hit : m_providers[index]->search(m_query, RESULTS_PER_PROVIDER))
                m_rows.push_back({ std::move(hit.title), std::move(hit.subtitle), std::move(hit.category), index,
                    std::move(hit.action_key), {} });
        }
    }
    m_first_visible = 0;
    // Every rebuild starts at the top with the first row selected, or with no selection when there
    // are no rows.
    m_selected = m_rows.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

std::optional<CommandPalette::Target> CommandPalette::resolve(PaletteRow const& row)
{
    if (!row.provider) {
        // A resource row is looked up by verb id in the current resource; its context is the
        // resource namespace, the resource label and the verb label.
        auto const* verb = m_resource ? m_resource->verb(row.verb_id) : nullptr;
        if (!verb)
            return std::nullopt;
        return Target { *verb, { m_resource_namespace, m_resource->label, verb->label }, std::nullopt, false };
    }
    auto const& provider = *m_providers[*row.provider];
    search::provider::SearchResult const hit { row.category, row.title, row.subtitle, row.action_key };
    auto const address = hit.action_address();
    if (!address)
        return std::nullopt;
    auto const resource = provider.resolve(*address);
    // A row of a result's verb list names its verb; a search hit runs the hit's own.
    std::string_view const verb_id = row.verb_id.empty() ? std::string_view(address->verb_id) : row.verb_id;
    auto const* verb = resource ? resource->verb(verb_id) : nullptr;
    if (!verb)
        return std::nullopt;
    return Target { *verb, { std::string(provider.resource_namespace()), std::string(provider.name()), verb->label },
        std::nullopt, false };
}

void CommandPalette::advance(Context& context, Target target)
{
    auto const& verb = target.verb;
    // An unavailable verb is never run; its message is shown and the palette returns to search.
    if (verb.unavailable) {
        m_notice = Notice { verb.unavailable->message, Notice::Tone::Failed };
        back_to_search(context);
        return;
    }
    // The value is asked for first and confirmation after, so a destructive verb with a parameter
    // is confirmed with its value already set.
    if (verb.parameter && !target.value) {
        m_stage = Stage::AskingValue;
        m_prompt = verb.parameter->label;
        set_field(verb.parameter->initial_text);
        m_target = std::move(target);
        return;
    }
    if (verb.is_destructive && !target.confirmed) {
        m_stage = Stage::Confirming;
        m_prompt = verb.label + " may change data that cannot be restored. Run it?";
        m_target = std::move(target);
        return;
    }
    run(context, std::move(target));
}

void CommandPalette::run(Context& context, Target target)
{
    // The label is copied before target is moved into the host call.
    std::string const label = target.verb.label;
    Invocation invoked = m_host.invoke(
        context, target.verb, vesk_actions::resource::ActionArgs(std::move(target.value)), std::move(target.context));
    // Dispatched and Done both count as finished; Pending keeps the invocation for polling; Failed
    // shows the host's message.
    std::visit(Overloaded {
                   [&](invocation::Dispatched const&) { m_notice = Notice { done_text(label), Notice::Tone::Done }; },
                   [&](invocation::Done) { m_notice = Notice { done_text(label), Notice::Tone::Done }; },
                   [&](invocation::Pending const& pending) {
                       m_pending = Pending { pending.invocation, label };
                       m_notice = Notice { label + " — waiting for the answer (Escape cancels)", Notice::Tone::Info };
                   },
                   [&](invocation::Failed& failed) {
                       m_notice = Notice { std::move(failed.message), Notice::Tone::Failed };
                   },
               },
        invoked);
    // While waiting, the field is emptied and the earlier query is kept in m_query for the return.
    if (m_pending) {
        m_stage = Stage::Waiting;
        m_prompt.clear();
        set_field("");
        context.request_frame();
    } else {
        back_to_search(context);
    }
}

void CommandPalette::answer(std::optional<TypedOutcome> const& outcome, bool cancelling)
{
    // An ordinary poll with no outcome means the invocation is still running, so it stays pending.
    if (!outcome) {
        // A cancel poll nobody answers: the receiver holds nothing for this invocation any more.
        if (cancelling) {
            m_notice = Notice { m_pending->label + " is no longer running", Notice::Tone::Info };
            m_pending.reset();
        }
    } else {
        std::visit(Overloaded {
                       [&](typed::Completed) { m_notice = Notice { done_text(m_pending->label), Notice::Tone::Done }; },
                       [&](typed::Cancelled const& cancelled) {
                           m_notice = Notice { cancelled.message, Notice::Tone::Info };
                       },
                       [&](typed::Failed const& failed) {
                           m_notice = Notice { m_pending->label + " failed: " + failed.message, Notice::Tone::Failed };
                       },
                   },
            outcome->end);
        // A refused cancel leaves the operation running: keep polling for its end.
        bool const still_running = cancelling && std::holds_alternative<typed::Failed>(outcome->end);
        if (!still_running)
            m_pending.reset();
    }
    // Once nothing is pending, the waiting stage returns to search with the earlier query and
    // fresh rows.
    if (!m_pending && m_stage == Stage::Waiting) {
        m_stage = Stage::Searching;
        set_field(m_query);
        refresh_rows();
    }
}

void CommandPalette::back_to_search(Context& context)
{
    m_stage = Stage::Searching;
    m_target.reset();
    m_prompt.clear();
    // Restores the query typed before the detour into verbs, a value or a confirmation, and
    // rebuilds its rows.
    set_field(m_query);
    refresh_rows();
    context.request_frame();
}

void CommandPalette::set_field(std::string_view text)
{
    // The field scrolls its caret into view as it edits, which needs its box.
    m_field.place(parts().field);
    m_field.set_text(text);
}

bool CommandPalette::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    if (!m_open)
        return false;
    // Actions on the field are forwarded, and while searching the query is updated from the
    // field's new text.
    if (control_id == m_field.id()) {
        bool const handled = m_field.perform_semantic_action(context, control_id, value);
        if (m_stage == Stage::Searching && m_field.text() != m_query) {
            m_query = m_field.text();
            refresh_rows();
        }
        return handled;
    }
    if (value.kind != ActionKind::Activate)
        return false;
    // Confirmation answers arrive as the palette id followed by ".yes" or ".no", and only count in
    // the confirming stage.
    bool const yes = control_id == m_id + ".yes";
    if ((yes || control_id == m_id + ".no") && m_stage == Stage::Confirming) {
        answer_confirmation(context, yes);
        return true;
    }
    std::string const row_prefix = m_id + ".row:";
    if (shows_list() && control_id.starts_with(row_prefix)) {
        std::string_view const number = control_id.substr(row_prefix.size());
        // The row number must be 1 to 9 decimal digits, so the parsed value always fits; it is an
        // absolute row index, not a visible slot.
        if (number.empty() || number.size() > 9)
            return false;
        std::size_t index = 0;
        for (char digit : number) {
            if (digit < '0' || digit > '9')
                return false;
            index = index * 10 + std::size_t(digit - '0');
        }
        if (index >= m_rows.size())
            return false;
        m_selected = index;
        run_selected(context);
        return true;
    }
    return false;
}

} // namespace vesk_ui::palette
