// agent-install-places <app>: the command and skill the Agent page would install for that app and
// the folder its recogniser takes the domain model from, one "command=", "skill=" and "domain=" line,
// each empty when there is none.
#include "OrvaneCore/Models/AgentInstall.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: agent-install-places <app>\n";
        return 2;
    }
    const auto places = orvane::AgentInstall::Places::forExecutable(argv[1], std::nullopt);
    std::cout << "command=" << (places.cliSource ? places.cliSource->string() : "") << "\n"
              << "skill=" << (places.skillSource ? places.skillSource->string() : "") << "\n"
              << "domain=" << orvane::domainModelFolderFor(argv[1]).string() << "\n";
}
