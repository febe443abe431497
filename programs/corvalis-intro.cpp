// corvalis-intro: the program entry.
#include "application/EngineApplication.h"
#include "application/Entry.h"

int main(int argc, char** argv)
{
    return RunApplicationMain<EngineApplication>(argc, argv);
}
