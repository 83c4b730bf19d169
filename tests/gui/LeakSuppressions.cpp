// SPDX-License-Identifier: GPL-3.0-or-later
// Under the leak sanitizer: fontconfig keeps a few allocations for the life of
// the process on purpose, which Qt's font database cannot release.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
