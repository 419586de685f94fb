/*
 * Checks how LaunchArgs::parse splits a command line into whole-word switches, a --workspace
 * folder, plain file paths and a --window-width value, and which inputs it reports as problems
 * instead of taking. The width cases are table-driven, so each bound and each malformed form runs
 * as its own named test.
 */
#include <gtest/gtest.h>

#include "vesk_ui/launch.hpp"

namespace vesk_ui::launch {
namespace {

// Wraps the static parser so that each test can pass a braced list of C strings.
LaunchArgs parse(std::vector<char const*> arguments) { return LaunchArgs::parse(arguments); }

TEST(LaunchArgs, HasMatchesWholeArgumentsOnly)
{
    // "--confirm" is a prefix of "--confirmed" and must not match. The length form compares a
    // whole argument, so "--emp" with 5 fails, and a null name with zero length matches nothing.
    auto const args = parse({ "--empty", "--confirmed" });
    EXPECT_TRUE(args.has("--empty", 7));
    EXPECT_TRUE(args.has("--empty"));
    EXPECT_FALSE(args.has("--confirm"));
    EXPECT_FALSE(args.has("--emp", 5));
    EXPECT_FALSE(args.has(nullptr, 0));
    // Without --window-width there is no width at all, not a default one.
    EXPECT_FALSE(args.initial_width());
}

TEST(LaunchArgs, WorkspaceTakesTheFolderAfterItOrAfterAnEqualsSign)
{
    // The word after --workspace is taken as the folder even when it looks like a switch, so
    // "--empty" is used up here and is not counted as a switch as well.
    auto const separate = parse({ "--workspace", "--empty", "--confirm" });
    EXPECT_EQ(separate.workspace(), std::filesystem::path("--empty"));
    EXPECT_FALSE(separate.has("--empty")) << "the folder is not a switch";
    EXPECT_TRUE(separate.has("--confirm"));
    EXPECT_EQ(parse({ "--workspace=/tmp/shared" }).workspace(), std::filesystem::path("/tmp/shared"));
    // Only the exact name, or the name followed by '=', counts; "--workspaces" is a different
    // word.
    EXPECT_FALSE(parse({ "--workspaces" }).workspace());
    // When --workspace is the last argument it has no folder: the result is no workspace and
    // exactly one problem.
    auto const missing = parse({ "--empty", "--workspace" });
    EXPECT_FALSE(missing.workspace());
    EXPECT_EQ(missing.problems().size(), 1u);
}

TEST(LaunchArgs, FilesAreTheArgumentsThatAreNotOptions)
{
    // Traced: shop.db is a file, "team" is taken by --workspace, --empty is a switch, and the path
    // with a space is one file. After "--" every argument is a file even when it starts with
    // dashes, so --odd.db is the third file.
    auto const args = parse({ "shop.db", "--workspace", "team", "--empty", "/data/a b.sqlite", "--", "--odd.db" });
    std::vector<std::filesystem::path> const expected { "shop.db", "/data/a b.sqlite", "--odd.db" };
    EXPECT_EQ(args.files(), expected);
    EXPECT_EQ(args.workspace(), std::filesystem::path("team"));
    EXPECT_TRUE(args.has("--empty"));
    EXPECT_TRUE(parse({ "--empty" }).files().empty());
}

// One row per width input: the test name, the single argument, and the width expected, or nullopt
// when the input must be rejected.
struct WidthCase {
    std::string_view name;
    char const* argument;
    std::optional<std::uint32_t> width;
};

class InitialWidth : public ::testing::TestWithParam<WidthCase> { };

TEST_P(InitialWidth, IsAWholeNumberInRange)
{
    auto const& c = GetParam();
    auto const args = parse({ c.argument });
    EXPECT_EQ(args.initial_width(), c.width);
    // A width and a problem exclude each other: an accepted value leaves no problems, and a
    // rejected one adds at least one.
    EXPECT_EQ(args.problems().empty(), c.width.has_value());
}

// The bounds 320 and 16384 are inclusive and 319 is one below. A value past uint32, a negative
// number, trailing unit text and an empty value are all rejected whole rather than partly read.
INSTANTIATE_TEST_SUITE_P(LaunchArgs, InitialWidth,
    ::testing::Values(WidthCase { "plain", "--window-width=819", 819u },
        WidthCase { "smallest", "--window-width=320", 320u }, WidthCase { "largest", "--window-width=16384", 16384u },
        WidthCase { "too_small", "--window-width=319", std::nullopt },
        WidthCase { "too_large", "--window-width=99999999999", std::nullopt },
        WidthCase { "negative", "--window-width=-5", std::nullopt },
        WidthCase { "trailing_text", "--window-width=800px", std::nullopt },
        WidthCase { "empty", "--window-width=", std::nullopt }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk_ui::launch
