/*
 * Checks the pure region helpers. shown_regions lists the regions present for the sidebar and
 * editor flags, in F6 order. next_region steps forward or backward through that list and wraps at
 * each end.
 */
#include "regions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace db_client::app {
namespace {

using ::testing::ElementsAre;

TEST(Regions, F6VisitsOnlyTheRegionsShownAndWraps)
{
    EXPECT_THAT(shown_regions(true, true), ElementsAre(Region::Connections, Region::Tree, Region::Editor, Region::Results));
    EXPECT_THAT(shown_regions(false, false), ElementsAre(Region::Results));

    struct Case {
        bool sidebar;
        bool editor;
        Region from;
        bool backwards;
        Region to;
    };
    // From a region that is not in the list, a forward step goes to the first shown region and a
    // backward step goes to the last.
    for (Case const c : {
             Case { true, true, Region::Connections, false, Region::Tree },
             Case { true, true, Region::Results, false, Region::Connections },
             Case { true, true, Region::Connections, true, Region::Results },
             Case { true, false, Region::Tree, false, Region::Results }, // no editor off the Query tab
             Case { false, true, Region::Tree, false, Region::Editor },  // a hidden region starts at the first
             Case { false, true, Region::Tree, true, Region::Results },
             Case { false, false, Region::Results, false, Region::Results },
         }) {
        auto const shown = shown_regions(c.sidebar, c.editor);
        // The failure message prints the case's fields so that a failing row can be identified.
        EXPECT_EQ(next_region(shown, c.from, c.backwards), c.to)
            << c.sidebar << c.editor << int(c.from) << c.backwards;
    }
}

} // namespace
} // namespace db_client::app
