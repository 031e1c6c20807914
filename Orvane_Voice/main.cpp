/*
 * Installs the crash handler before the app runs, so start-up is covered too.
 */
#include "OrvaneApp.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "Platform/Crash/CrashHandler.hpp"

int main(int argc, char** argv)
{
    orvane::installCrashHandler(orvane::OrvaneBrand::shortVersion().value_or("unknown"));
    return orvane::OrvaneApp::run(argc, argv);
}
