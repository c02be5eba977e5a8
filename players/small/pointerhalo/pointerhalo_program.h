#pragma once
// The pointer overlay program: one instance, found by the host as "KWXSC",
// ending when the host is gone.
namespace pointerhalo {

int runPointerHalo(int argc, char** argv);

}  // namespace pointerhalo
