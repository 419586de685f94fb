/*
 * Hands the program's descriptor and the command line to the toolkit's launcher.
 */
#include "launch.hpp"

int main(int argc, char** argv) { vesk_ui::launch::run_or_exit(db_client::app::descriptor(), argc, argv); }
