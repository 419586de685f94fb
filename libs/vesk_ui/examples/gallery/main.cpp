#include "gallery.hpp"
#include "vesk_ui/app.hpp"
#include "vesk_ui/launch.hpp"

// The toolkit's gallery: `--trace` prints activations and keys; `--showcase` opens the menu and
// holds the status bubble, for screenshots (VESK_UI_SNAPSHOT=out.png writes one and exits).
int main(int argc, char** argv)
{
    vesk_ui::launch::Descriptor descriptor;
    descriptor.application_id = "so.vesk.ui-gallery";
    descriptor.switches = { "--trace", "--showcase" };
    descriptor.root_with_args = [](vesk_ui::launch::LaunchArgs const& args) -> std::unique_ptr<vesk_ui::Widget> {
        return std::make_unique<gallery::Gallery>(args.has("--trace"), args.has("--showcase"));
    };
    descriptor.configure = [](vesk_ui::app::App& app) { app.set_window_title("Toolkit gallery"); };
    descriptor.default_size = [] { return vesk_ui::launch::WindowSize { 1200, 800 }; };
    vesk_ui::launch::run_or_exit(descriptor, argc, argv);
}
