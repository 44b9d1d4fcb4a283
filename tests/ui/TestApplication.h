#pragma once
// The one QApplication of a UI test program. It is made on first use and
// never destroyed: Qt keeps font caches that it frees only on a clean
// shutdown, which a test program does not need; a live application keeps
// them reachable rather than leaked.
//
// Under the offscreen platform the screen is our users' 1280 × 800 (the
// platform's own is a smaller square), and windows fit it as in the program.

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/common/ScreenFit.h"

inline QApplication& TestApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "test";
  static char option[] = "-platform";
  static std::string platform;
  static char* argv[] = {name, nullptr, nullptr, nullptr};
  const char* requested = std::getenv("QT_QPA_PLATFORM");
  if (requested && std::string(requested) == "offscreen") {
    const std::string config = "/tmp/garvel-test-screen-" + std::to_string(::getpid()) + ".json";
    if (FILE* f = std::fopen(config.c_str(), "w")) {
      std::fputs("{\"screens\": [{\"name\": \"1280x800\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 800,"
                 " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1.0}]}",
                 f);
      std::fclose(f);
      platform = "offscreen:configfile=" + config;
      argv[1] = option;
      argv[2] = platform.data();
      argc = 3;
    }
  }
  static QApplication* app = new QApplication(argc, argv);
  if (argc == 3) std::remove(platform.substr(platform.find('=') + 1).c_str());  // read at start-up
  InstallScreenFit(*app);
  return *app;
}
