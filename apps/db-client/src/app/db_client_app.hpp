#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db_action.hpp"
#include "db_catalog.hpp"
#include "confirmation_card.hpp"
#include "connection_dialog.hpp"
#include "result_export.hpp"
#include "db_client_operation.hpp"
#include "kept_layout.hpp"
#include "query_divider.hpp"
#include "query_editor_child.hpp"
#include "query_resize_menu.hpp"
#include "regions.hpp"
#include "result_grid.hpp"
#include "run_pick.hpp"
#include "schema_tree.hpp"
#include "session.hpp"
#include "snippets_menu.hpp"
#include "workspace_document.hpp"
#include "workspace_layout.hpp"
#include "vesk_actions/registry/action_registry.hpp"
#include "vesk_actions/transport/local_transport.hpp"
#include "vesk_ui/action_host.hpp"
#include "vesk_ui/command_button.hpp"
#include "vesk_ui/empty_state.hpp"
#include "vesk_ui/flap_state.hpp"
#include "vesk_ui/palette/command_palette.hpp"
#include "vesk_ui/portal/pick_request.hpp"
#include "vesk_ui/status_bubble.hpp"
#include "vesk_ui/widget.hpp"

namespace db_client::app {

/// Where the last draw put what can be clicked; a rectangle not shown is empty.
struct HitRegions {
    std::vector<std::pair<ResultsTab, vesk_ui::Rect>> tabs;
    std::vector<std::pair<std::size_t, vesk_ui::Rect>> connection_rows;
    std::vector<std::pair<std::size_t, vesk_ui::Rect>> remove_buttons;
    vesk_ui::Rect sidebar_toggle;
    vesk_ui::Rect new_connection;
    vesk_ui::Rect run;
    vesk_ui::Rect snippets;
    /// The results header's "Export…" button, while a query result is held.
    vesk_ui::Rect export_csv;
    /// Where a failed statement's error is shown: the header's text, and the lines below it.
    vesk_ui::Rect error;
    vesk_ui::Rect error_lines;
};

/// A drag of the divider: where the pointer and the editor's height started.
struct DividerDrag {
    double start_y = 0;
    double start_height = 0;
    bool moved = false;
};

/// A drag of the sidebar's edge: where the pointer and the sidebar's width started.
struct SidebarDrag {
    double start_x = 0;
    double start_width = 0;
};

/// The typed action whose answer is still owed.
struct InFlightOperation {
    vesk_ui::InvocationId invocation {};
    /// 1 for Connect and BrowseTable, 0 for the others.
    std::uint8_t kind = 0;
};

/// The window's root: owns the session, the views and every piece of workspace state, lays the
/// workspace out, draws it, and turns input, control actions and typed actions into operations.
///
/// How a frame goes:
///   1. `sync`: divider and menu requests, the empty state's action, seeding the shared SQL
///      once, the worker's replies, collaborators' changes, the document's connections and SQL
///      text, the action catalog, and the command palette's resource and pending operation;
///   2. `apply_layout` when the toolkit lays out: sidebar rules, then the layout pass;
///   3. `draw`: metrics (laying out again when they changed), the pages, the sidebar and the
///      bubble, recording the hit regions for input, then the layers over everything.
/// The menus, the confirmation card, the dialog and the palette are layers: while one is open
/// the toolkit's host gives it every key and pointer event, and the workspace gets none.
/// UI thread only.
class DbClientApp final : public vesk_ui::Widget {
public:
    /// `sample_workspace` keeps connection edits in the session instead of the document.
    DbClientApp(Session session, bool sample_workspace, WorkspaceDocument document = {});
    ~DbClientApp() override;

    Session& session() { return m_session; }
    Session const& session() const { return m_session; }
    WorkspaceDocument& document() { return m_document; }
    vesk_ui::FlapState& sidebar() { return m_sidebar; }
    vesk_ui::FlapState const& sidebar() const { return m_sidebar; }
    WorkspaceRects const& rects() const { return m_rects; }
    WorkspaceMetrics const& metrics() const { return m_metrics; }
    HitRegions const& hits() const { return m_hits; }
    QueryEditorChild const& editor() const { return m_editor; }
    QueryDivider const& divider() const { return m_divider; }
    QueryResizeMenu const& resize_menu() const { return m_resize_menu; }
    SnippetsMenu const& snippets_menu() const { return m_snippets_menu; }
    std::optional<std::string> const& pending_confirmation() const { return m_card.sql(); }
    ConfirmationCard const& confirmation() const { return m_card; }
    std::optional<double> manual_height() const { return m_manual_height; }
    std::optional<InFlightOperation> const& in_flight() const { return m_in_flight; }
    bool is_sample_workspace() const { return m_sample_workspace; }
    std::shared_ptr<DbCatalog const> catalog() const { return m_catalog; }
    vesk_actions::transport::LocalTransport& transport() { return m_transport; }
    vesk_ui::palette::CommandPalette const& palette() const { return m_palette; }
    bool snippets_open() const { return m_snippets_menu.is_open(); }
    /// The region that has the keyboard.
    Region focused_region() const { return m_region; }
    SchemaTree const& schema_tree() const { return m_tree; }
    /// The connection row the keyboard is on.
    std::size_t connection_cursor() const { return m_connection_cursor; }
    /// Gives `region` the keyboard: the editor takes the toolkit's focus, the others leave it
    /// with the workspace, which hands them their keys.
    void focus_region(vesk_ui::Context& context, Region region);
    ConnectionDialog& connection_dialog() { return m_dialog; }
    /// Opens the "New database connection" dialog with its fields reset.
    void open_connection_dialog();
    /// Exports ask `script` for their destination instead of the desktop (tests).
    void answer_exports_with(vesk_ui::portal::PickScript script) { m_export_script = std::move(script); }

    /// The status bubble's text for the session as it is now.
    std::string status_summary() const;
    /// Shows the status bubble and holds it as if hovered.
    void pin_status_bubble(vesk_ui::TimePoint now);
    /// Holds `sql` as one statement behind the confirmation card.
    void set_pending_confirmation(std::string sql);

    // Operations (Control actions, typed actions and input all end here).

    [[nodiscard]] std::expected<void, std::string> execute_operation(DbClientOperation const& operation);
    /// Runs `sql` on the active connection; failures become the session's status.
    void run_sql(std::string const& sql);
    /// Runs the statements one after the other on the active connection; a refusal becomes the status.
    void run_statements(std::vector<ScriptStatement> statements);
    /// The Run commands: the statements `statements_to_run` picks from the editor run, or wait
    /// for confirmation when any of them may change data.
    void request_run(RunScope scope = RunScope::Statement);
    /// Runs the statements, or holds them behind the confirmation card when one may change data.
    void request_statements(std::vector<ScriptStatement> statements);
    /// The Stop command; false when no query runs.
    bool stop_query();
    /// Exports the query result shown, as `ExportCsv` for it; a refusal becomes the status.
    /// False, and nothing happens, without an active connection holding a result.
    bool export_shown_result();
    /// Why `ExportCsv` for this connection and result generation would be refused; nothing
    /// when it may start.
    std::optional<std::string_view> export_refusal(Uuid const& connection_id, std::uint64_t result_generation) const;
    void switch_tab(ResultsTab tab);
    void set_manual_height(bool manual, double height);
    void nudge_height(double delta);
    void open_resize_menu(vesk_ui::Context& context);
    void toggle_snippets_menu(vesk_ui::Context& context);
    void add_connection(SavedConnection connection);
    /// Opens an SQLite file given on the command line: selects and connects the saved connection
    /// to that file, or adds one named after it. A path that is not a file only says so; nothing
    /// is created.
    void open_database_file(std::filesystem::path const& path);
    void remove_connection(std::size_t index);
    void toggle_sidebar();
    void close_sidebar();
    /// Replaces the SQL text through the editor, as one step its undo takes back; only what
    /// differs is spliced into the shared text.
    void replace_sql(std::string_view sql);

    // The toolkit's widget interface.

    std::string_view type_name() const override { return "db_client::app::DbClientApp"; }
    void sync(vesk_ui::Context& context) override;
    vesk_ui::LayoutNode build_layout(vesk_ui::Context& context) override;
    vesk_ui::Size measure(vesk_ui::Context& context, vesk_ui::KnownSize known, vesk_ui::AvailableSpace available) override;
    void apply_layout(vesk_ui::Context& context, vesk_ui::Rect rect) override;
    void draw(vesk_ui::DrawContext& context) override;
    bool handle_event(vesk_ui::Context& context, vesk_ui::Event const& event) override;
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::Rect> ime_cursor_rect() const override;
    bool accepts_text_input() const override;
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    bool perform_semantic_action(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value) override;
    std::string get_state() const override;
    void set_state(std::string_view state) override;
    std::optional<vesk_ui::TextReview> text_review() const override;
    bool needs_frame(vesk_ui::TimePoint now) const override;
    bool needs_layout_tree() override;
    vesk_ui::TypedAnswer perform_typed_action(vesk_ui::Context& context, vesk_ui::TypedActionMode mode,
        std::string_view kind, std::string_view payload) override;
    vesk_ui::TypedAnswer begin_typed_action(vesk_ui::Context& context, vesk_ui::InvocationId const& invocation,
        vesk_ui::TypedActionMode mode, std::string_view kind, std::string_view payload) override;
    std::optional<vesk_ui::TypedOutcome> poll_typed_action(
        vesk_ui::Context& context, vesk_ui::InvocationId const& invocation, bool cancel) override;
    std::vector<vesk_ui::Widget*> children() override;

private:
    // Layout and per-frame work (db_client_app.cpp).
    void apply_divider_requests(vesk_ui::Context& context);
    /// Restores this user's layout and last selection at the first frame, then keeps them as
    /// they change.
    void keep_layout(vesk_ui::Context& context);
    /// Where a press starts a drag of the sidebar's edge; empty while the sidebar lies over
    /// the content or slides.
    vesk_ui::Rect sidebar_edge() const;
    /// Replaces the text with the snippet chosen from the menu, if one was.
    void apply_chosen_snippet();
    /// Merges what collaborators wrote to the workspace folder; a log that cannot be read
    /// becomes the status, once.
    void receive_document();
    void read_document_connections();
    void bind_editor();
    void write_editor_change();
    /// Commits the document's open edits and saves them; a failure becomes the status.
    void commit_document();
    /// Applies a replicated edit to the document through the action host, which sends it to
    /// collaborators; the host's report saves it.
    bool dispatch(DbAction const& action);
    /// The save-file request of an export.
    vesk_ui::portal::PickRequest export_request() const;
    void lay_out();
    bool shows_query_page() const;
    bool waits_for_worker() const;
    /// Takes the save dialog's answer, if any, into the status.
    void advance_export();
    /// Why the results header's button would not start an export now; nothing when it would.
    std::optional<std::string> shown_result_export_refusal() const;

    // Commands and the buttons that show them (app_commands.cpp).
    vesk_ui::Commands declare_commands();
    std::vector<std::unique_ptr<vesk_ui::CommandButton>> make_toolbar() const;
    /// The kept buttons of the page shown, for the pointer.
    std::vector<vesk_ui::CommandButton*> shown_buttons();

    // Drawing (app_draw.cpp, app_sidebar_draw.cpp).
    void prepare_grids(vesk_ui::TextRenderer const& text);
    void draw_toolbar(vesk_ui::DrawContext& context);
    void draw_page(vesk_ui::DrawContext& context);
    void draw_data_page(vesk_ui::DrawContext& context);
    void draw_query_page(vesk_ui::DrawContext& context);
    void draw_results_header(vesk_ui::DrawContext& context);
    /// The results header's line: the transaction, then the status, with the running time.
    std::string results_header(vesk_ui::TimePoint now) const;
    /// Commit and Rollback at the right end of the header's text, which they shorten; hidden
    /// outside a transaction.
    void place_transaction_buttons(vesk_ui::DrawContext& context, vesk_ui::Rect& header_text);
    /// While the workspace cannot be saved: tries again now and then, locks the editor, and
    /// shows the banner that says so.
    void follow_saving(vesk_ui::Context& context);
    void draw_unsaved_banner(vesk_ui::DrawContext& context);
    /// Flags where the failed statement went wrong in the editor; a script's failure puts the
    /// caret there (or on the statement) too.
    void show_failure(StatementFailure const& failure);
    /// A click on the error puts the caret where the editor flags it.
    bool press_error(vesk_ui::Context& context, vesk_ui::Point point);
    /// A failure of several lines (the server's DETAIL, HINT, position) drawn over the results.
    void draw_error_lines(vesk_ui::DrawContext& context);
    void draw_sidebar(vesk_ui::DrawContext& context);
    void draw_connection_row(vesk_ui::DrawContext& context, std::size_t index, vesk_ui::Rect row);
    void draw_sidebar_toggle(vesk_ui::DrawContext& context);
    void draw_status_bubble(vesk_ui::DrawContext& context);
    void draw_focus_ring(vesk_ui::DrawContext& context);

    // Input (app_input.cpp).
    bool handle_key(vesk_ui::Context& context, vesk_ui::KeyPress const& key);
    bool handle_press(vesk_ui::Context& context, vesk_ui::PointerPress const& press);
    /// Keys for the shown grid while the results have the keyboard and a cell is selected.
    bool handle_grid_key(vesk_ui::Context& context, vesk_ui::KeyPress const& key);
    bool handle_left_press(vesk_ui::Context& context, vesk_ui::PointerPress const& press);
    bool handle_sidebar_press(vesk_ui::Point point);
    void end_divider_drag(vesk_ui::Context& context);
    void handle_move(vesk_ui::Context& context, vesk_ui::PointerMove const& move);
    bool handle_wheel(vesk_ui::Context& context, vesk_ui::Wheel const& wheel);
    void open_table(TableRef const& table);
    /// F6, Shift+F6, Control+Tab and Control+Shift+Tab move between the regions shown.
    bool handle_region_switch(vesk_ui::Context& context, vesk_ui::KeyPress const& key);
    bool handle_connections_key(vesk_ui::KeyPress const& key);
    bool handle_tree_key(vesk_ui::Context& context, vesk_ui::KeyPress const& key);
    std::vector<Region> regions_shown() const;
    /// The region that takes keys now: the focused one, or the editor (the results off the
    /// Query tab) when the focused one is hidden.
    Region keyboard_region() const;
    vesk_ui::Rect region_rect(Region region) const;
    void open_palette(vesk_ui::Context& context);
    /// Opens the confirmation card on `shown`; its Run runs `statements`.
    void hold_for_confirmation(std::string shown, std::vector<ScriptStatement> statements);
    /// What the action catalog and the workspace's verbs are built from, as the frame has it.
    CatalogInputs catalog_inputs() const;
    /// Hands the palette the workspace's verbs as they are now.
    void offer_workspace_verbs();

    // Control actions (app_controls.cpp) and the accessibility tree (app_access.cpp).
    bool perform_control(vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value);
    /// Ids naming one connection, schema or table; nothing for other ids.
    std::optional<bool> perform_object_control(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value);
    vesk_ui::AccessNode navigator_access() const;
    vesk_ui::AccessNode tab_panel_access() const;

    Session m_session;
    WorkspaceDocument m_document;
    /// The program's own replicated edits go through the same decoder as collaborators' do.
    vesk_actions::registry::ActionRegistry m_registry;
    vesk_actions::transport::LocalTransport m_transport;
    /// Shared with the search provider, which reads it from any thread.
    std::shared_ptr<DbCatalog> m_catalog = std::make_shared<DbCatalog>();
    vesk_ui::Commands m_commands = declare_commands();
    std::vector<std::unique_ptr<vesk_ui::CommandButton>> m_toolbar = make_toolbar();
    vesk_ui::CommandButton m_export_button { m_commands, "db.results.export", {} };
    vesk_ui::CommandButton m_commit_button { m_commands, "db.results.commit", {} };
    vesk_ui::CommandButton m_rollback_button { m_commands, "db.results.rollback", {} };
    /// Runs verbs: replicated edits to the document and the transport, operations to this root.
    vesk_ui::ActionHost m_host { m_registry, m_document.doc, m_transport, *this };
    vesk_ui::palette::CommandPalette m_palette { "db.palette", m_host };
    std::optional<vesk_ui::portal::PickScript> m_export_script;
    QueryEditorChild m_editor;
    QueryDivider m_divider;
    QueryResizeMenu m_resize_menu;
    SnippetsMenu m_snippets_menu;
    ConfirmationCard m_card;
    ConnectionDialog m_dialog;
    ResultExport m_export;
    vesk_ui::EmptyState m_empty_state;
    ResultGrid m_query_grid;
    ResultGrid m_data_grid;
    SchemaTree m_tree;
    vesk_ui::FlapState m_sidebar;
    vesk_ui::status_bubble::StatusBubble m_bubble;
    WorkspaceRects m_rects;
    WorkspaceMetrics m_metrics;
    HitRegions m_hits;
    std::optional<double> m_manual_height;
    /// The statements the confirmation card holds back, run as they were asked for.
    std::vector<ScriptStatement> m_pending_statements;
    std::optional<std::string> m_pending_selection;
    std::optional<InFlightOperation> m_in_flight;
    std::string m_status_summary;
    vesk_ui::TimePoint m_last_layout;
    vesk_ui::Point m_pointer;
    std::optional<std::size_t> m_hovered_row;
    /// The generations the grids were last prepared for.
    std::optional<std::uint64_t> m_query_grid_generation;
    std::optional<std::uint64_t> m_data_grid_generation;
    /// The Data tab's table the grid was set up for, by the session's generation for it.
    std::optional<std::uint64_t> m_data_grid_table;
    /// The Data tab's scroll bar thumb follows the pointer while the button is down.
    bool m_row_track_drag = false;
    std::optional<DividerDrag> m_drag;
    std::optional<SidebarDrag> m_sidebar_drag;
    /// Dragged by the user; the standard width until then.
    std::optional<double> m_sidebar_width;
    /// What was last kept of the layout; read at the first frame.
    std::optional<KeptLayout> m_kept;
    /// The kept table, opened once its connection is made and its schema holds it.
    std::optional<std::pair<std::string, TableRef>> m_pending_table;
    Region m_region = Region::Editor;
    std::size_t m_connection_cursor = 0;
    /// When the schema tree's type-ahead last grew.
    vesk_ui::TimePoint m_typed_at;
    /// When saving was last tried by `follow_saving`.
    std::optional<vesk_ui::TimePoint> m_save_tried;
    /// What the layout tree was last built for: no connections, menu open, tab, dialog open.
    std::optional<std::tuple<bool, bool, ResultsTab, bool>> m_tree_shape;
    bool m_sample_workspace;
    bool m_bubble_pinned = false;
    bool m_initialised = false;
    bool m_layout_changed = false;
    bool m_banner_shown = false;
};

} // namespace db_client::app
