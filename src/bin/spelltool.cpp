// spelltool: the spell file on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "spelltool/spelltool.h"

int main(int argc, char** argv) {
    spelltool::start_spelltool();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return spelltool::run(args, std::cout, std::cerr);
}
