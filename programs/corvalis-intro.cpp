// corvalis-intro: the invitation intro, launcher first.
#include "BuildCommit.h"
#include "application/Entry.h"
#include "application/Version.h"
#include "demo/IntroInvitApp.h"

int main(int argc, char** argv)
{
    SetBuildCommit(CORVALIS_BUILD_COMMIT);
    return RunApplicationMain<IntroInvitApp>(argc, argv);
}
