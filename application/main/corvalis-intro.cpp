// corvalis-intro: the program entry.
#include "application/Application.h"
#include "application/Entry.h"

int main(int argc, char** argv)
{
    return RunApplicationMain<KernelApplication>(argc, argv);
}
