#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace kurvo::testing {

// Root may write anything, so a permission refusal shows only for an
// ordinary user. These run a piece of a test as one.

// The user a child of run_unprivileged runs as: nobody (65534) when the tests
// run as root, else the present user.
uid_t unprivileged_uid();
gid_t unprivileged_gid();

// Runs body in a child process that has dropped root as
// `setpriv --reuid=65534 --regid=65534 --clear-groups` does, and returns
// what body returned (or a text saying how the child failed). Test macros
// do not report from the child: body returns what the test is to check.
std::string run_unprivileged(const std::function<std::string()>& body);

}  // namespace kurvo::testing
