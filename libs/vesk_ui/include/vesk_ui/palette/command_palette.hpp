#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vesk_actions/context/action_context.hpp"
#include "vesk_actions/resource/action_spec.hpp"
#include "vesk_ui/action_host.hpp"
#include "vesk_ui/search/provider/search_provider.hpp"
#include "vesk_ui/text_input.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui::palette {

/// One line of the palette: a search hit of a provider, or a verb of the palette's resource.
struct PaletteRow {
    std::string title;
    std::string subtitle;
    std::string category;
    /// The provider that found the hit; absent for a verb of the palette's resource.
    std::optional<std::size_t> provider;
    std::string action_key;
    std::string verb_id;
};

/// What the palette is doing; the field holds the query only while searching.
enum class Stage : std::uint8_t {
    Searching,
    ChoosingVerb, ///< the list holds every verb of one result; Enter runs the selected one
    AskingValue,  ///< the field holds the verb's "value"
    Confirming,  ///< a destructive verb waits for Yes (Enter) or No (Escape)
    Waiting,     ///< a typed operation runs; Escape asks to cancel it
};

/// The last answer or refusal, shown under the field.
struct Notice {
    enum class Tone : std::uint8_t { Info, Done, Failed };
    std::string text;
    Tone tone = Tone::Info;

    bool operator==(Notice const&) const = default;
};

/// Control+K or Control+Shift+P (or Super in place of Control).
bool is_palette_shortcut(KeyPress const& key);

/// The command palette: a search field over every provider and the verbs of one resource;
/// Enter runs the selected row's verb through the action host.
///
/// How it works:
///   1. every change of the query asks each provider again and filters the resource's verbs;
///   2. Enter resolves the row to its verb (Tab, or Right at the end of the query, lists every
///      verb of a search hit instead, and Enter runs the one chosen; Escape or Left goes back):
///      an unavailable verb only shows its message; a verb
///      with a "value" parameter first asks for it in the field; a destructive verb asks Yes/No;
///   3. the host runs it; a typed operation that is pending is polled by `sync` once a frame
///      until it answers, and Escape meanwhile sends the cancel poll;
///   4. every answer becomes the notice.
/// The palette keeps the keyboard focus while open and passes typing to its field. Its holder
/// calls `sync` from its own sync, passes the shortcut (`is_palette_shortcut`) to `open`, and
/// lays it out over the window. Providers may be shared with other threads; the host must
/// outlive the palette. UI thread only.
class CommandPalette : public Widget {
public:
    static constexpr double WIDTH = 560;
    static constexpr double TOP_GAP = 72;
    static constexpr double PADDING = 8;
    static constexpr double FIELD_HEIGHT = 34;
    static constexpr double PROMPT_HEIGHT = 24;
    static constexpr double NOTICE_HEIGHT = 26;
    static constexpr double ROW_HEIGHT = 44;
    static constexpr std::size_t VISIBLE_ROWS = 8;
    static constexpr std::size_t RESULTS_PER_PROVIDER = 50;
    static constexpr double TITLE_SIZE = 13;
    static constexpr double DETAIL_SIZE = 11.5;

    CommandPalette(std::string id, ActionHost& host);

    void add_provider(std::shared_ptr<search::provider::SearchProvider const> provider);
    /// Lists every verb of `resource` (the workspace itself), run in `resource_namespace`. The
    /// holder may hand it over every frame: the rows are built again only when the verbs or their
    /// labels changed, so the selection stays where the keys put it.
    void set_resource(vesk_actions::resource::Resource resource, std::string resource_namespace);

    /// Opens on an empty query with the focus; covers `bounds` while open.
    void open(Context& context, Rect bounds);
    /// Closes; a typed operation still pending keeps being polled until it answers.
    void close(Context& context);
    bool is_open() const { return m_open; }

    /// Moves the selection as Down (positive) or Up (negative) would, by `step` rows.
    void move_selection(int step);
    /// Runs the selected row, as Enter does while searching.
    void run_selected(Context& context);

    Stage stage() const { return m_stage; }
    std::vector<PaletteRow> const& rows() const { return m_rows; }
    std::optional<std::size_t> selected_row() const { return m_selected; }
    std::optional<Notice> const& notice() const { return m_notice; }
    /// The question over the field while asking or confirming; empty otherwise.
    std::string const& prompt() const { return m_prompt; }
    TextInput const& field() const { return m_field; }
    /// The panel, which grows with its content.
    Rect panel_rect() const;
    Rect row_rect(std::size_t visible_index) const;

    std::string_view type_name() const override { return "vesk_ui::palette::CommandPalette"; }
    void apply_layout(Context& context, Rect rect) override;
    void draw(DrawContext& context) override;
    CursorShape cursor_shape(Point position) const override;
    std::optional<Rect> ime_cursor_rect() const override;
    bool accepts_text_input() const override;
    std::optional<AccessNode> accessibility() const override;
    bool perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value) override;
    bool is_focusable() const override { return m_open; }
    std::optional<Layer> layer() const override;
    /// True while a typed operation is pending: it is polled every frame.
    bool needs_frame(TimePoint now) const override;
    /// Polls the pending typed operation.
    void sync(Context& context) override;

protected:
    bool on_key_press(Context& context, KeyPress const& key) override;
    bool on_pointer_press(Context& context, PointerPress const& press) override;
    bool on_pointer_move(Context& context, PointerMove const& move) override;
    bool on_pointer_release(Context& context, PointerRelease const& release) override;
    /// Scrolls the list under the pointer; the selection stays, and the keys bring it back.
    bool on_wheel(Context& context, Wheel const& wheel) override;
    bool on_text_commit(Context& context, TextCommit const& commit) override;
    bool on_preedit(Context& context, Preedit const& preedit) override;

private:
    /// A verb about to run, with what the palette has asked for so far.
    struct Target {
        vesk_actions::resource::ActionSpec verb;
        vesk_actions::context::ActionContext context;
        std::optional<std::string> value;
        bool confirmed = false;
    };
    /// Where the panel's parts stand; empty rectangles for parts not shown.
    struct Parts {
        Rect prompt;
        Rect field;
        Rect notice;
        Rect list;
    };
    struct Pending {
        InvocationId invocation {};
        std::string label;
    };

    bool on_key(Context& context, KeyPress const& key);
    /// Typing and the pointer's drags go to the field while it takes them; the query follows it.
    bool pass_to_field(Context& context, Event const& event);
    bool on_search_key(Context& context, KeyPress const& key);
    bool on_verb_key(Context& context, KeyPress const& key);
    /// Lists the verbs of the selected search hit; false for a row that is a verb itself.
    bool list_verbs();
    void answer_confirmation(Context& context, bool yes);
    void refresh_rows();
    std::optional<Target> resolve(PaletteRow const& row);
    void advance(Context& context, Target target);
    void run(Context& context, Target target);
    void answer(std::optional<TypedOutcome> const& outcome, bool cancelling);
    void back_to_search(Context& context);
    void place(Rect bounds);
    Parts parts() const;
    bool shows_field() const { return m_stage != Stage::Confirming && m_stage != Stage::ChoosingVerb; }
    bool shows_list() const { return m_stage == Stage::Searching || m_stage == Stage::ChoosingVerb; }
    bool takes_typing() const { return m_stage == Stage::Searching || m_stage == Stage::AskingValue; }
    void set_field(std::string_view text);

    class Painter;

    std::string m_id;
    ActionHost& m_host;
    std::vector<std::shared_ptr<search::provider::SearchProvider const>> m_providers;
    std::optional<vesk_actions::resource::Resource> m_resource;
    std::string m_resource_namespace;
    TextInput m_field;
    std::string m_query;
    std::vector<PaletteRow> m_rows;
    std::optional<std::size_t> m_selected;
    std::size_t m_first_visible = 0;
    Stage m_stage = Stage::Searching;
    std::optional<Target> m_target;
    std::optional<Pending> m_pending;
    std::optional<Notice> m_notice;
    std::string m_prompt;
    Rect m_panel; // its bottom follows from the parts shown
    bool m_open = false;
};

} // namespace vesk_ui::palette
