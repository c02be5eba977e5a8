#pragma once
// The HTTP case caller program: windowless, run by the wall's owner beside the host.
namespace casecaller {

int runCaseCaller(int argc, char** argv);

}  // namespace casecaller
