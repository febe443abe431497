// corvalis-intro: the invitation intro, launcher first.
#include "application/Entry.h"
#include "demo/IntroInvitApp.h"

int main(int argc, char** argv)
{
    return RunApplicationMain<IntroInvitApp>(argc, argv);
}
