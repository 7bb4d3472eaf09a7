// Writes the application bundle's Info.plist for the built-in configuration record to the
// file named by the only argument. Run by the build of the macOS bundle.
#include <fstream>
#include <iostream>

#include "info_plist.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tallowick_info_plist <Info.plist to write>\n";
        return 2;
    }
    const auto config = tallowick::build_product_config();
    if (!config) {
        std::cerr << "the configuration record cannot be built: " << config.error().message << "\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << tallowick::shell::cocoa::info_plist_xml(*config);
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
