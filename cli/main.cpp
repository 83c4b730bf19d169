// zecon-cli: the command line on the ZeCon core.
#include <clocale>

#include "Cli.h"

int main(int argc, char** argv) {
  // strerror and the locale test follow the user's locale.
  std::setlocale(LC_ALL, "");
  zecon::cli::TCliEnvironment environment = zecon::cli::TCliEnvironment::Standard();
  return zecon::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), environment);
}
