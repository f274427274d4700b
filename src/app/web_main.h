#pragma once
// The program's start in a browser page (built only for the browser).
namespace jp {

// Reads the page's command line, starts the run and hands its frames to the browser; returns at once
// (exit status 2 on bad arguments or files, 0 otherwise).
int WebMain(int argc, char** argv);

}  // namespace jp
