// spelltool: the spell file on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "platform/hostfs.h"
#include "spelltool/spelltool.h"

int main(int argc, char** argv) {
    platform::start_console();
    spelltool::start_spelltool();
    std::vector<std::string> args = platform::program_arguments(argc, argv);
    // The first argument is the program's own name. The list can be empty, and erasing begin() of
    // an empty vector is undefined.
    if (!args.empty())
        args.erase(args.begin());
    return spelltool::run(args, std::cout, std::cerr);
}
