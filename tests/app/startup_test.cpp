#include "app/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/generr.h"
#include "foundation/genutil.h"

namespace {

std::vector<std::string> registered() {
    std::vector<std::string> names;
    for (unsigned short i = 0; i < registry.count_programs(); ++i)
        names.emplace_back(registry.get_program(i)->name);
    return names;
}

TEST(Startup, RegistersTheModulesInTheDocumentedOrder) {
    morvane_startup();
    const std::vector<std::string> expected = {"GENUTIL", "GENSTRIN", "GENMEM",
                                               "GENERR",  "FILEUTIL", "DBLLIST"};
    EXPECT_EQ(registered(), expected);
    EXPECT_EQ(error_handler_started(), 1);
    morvane_startup(); // a second run builds and registers nothing more
    EXPECT_EQ(registered(), expected);
}

} // namespace
