/*
 * Generates the whole demonstration data set with the default seed and writes it in one piece to
 * standard output or to the named file. It exits with 0 on success, 1 on a generation or write
 * failure and 2 on a bad command line.
 */
#include "tools/demodata/DemoDataGenerator.h"

#include <fstream>
#include <iostream>

// kodemo [FILE]: writes the demonstration data (standard output without FILE).
int main(int argc, char **argv)
{
    if (argc > 2) {
        std::cerr << "usage: kodemo [FILE]\n";
        return 2;
    }
    try {
        ko::tools::DemoDataGenerator generator;
        const std::string text = ko::tools::DemoDataGenerator::fileText(generator.statements());
        if (argc == 1) {
            std::cout << text;
            return std::cout ? 0 : 1;
        }
        // Binary mode keeps each line feed as one byte on every platform, and trunc replaces an
        // older file.
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << text;
        // Closing before the check lets a failed final flush show up in the stream state.
        out.close();
        if (!out) {
            std::cerr << "kodemo: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception &e) {
        std::cerr << "kodemo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
