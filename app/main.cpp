#include "Application.h"
#include "Program.h"

// The program reads no command line.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    return Program::run();
}
