// demo_game DIR: writes the demo game folder (see tests/support/demogame.hpp) into DIR.
#include "platform/files.hpp"
#include "tests/support/demogame.hpp"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo_game DIR\n";
        return 2;
    }
    try {
        yp::test::writeDemoGame(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
