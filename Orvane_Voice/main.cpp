#include "OrvaneApp.hpp"

int main(int argc, char** argv) { return orvane::OrvaneApp::run(argc, argv); }
