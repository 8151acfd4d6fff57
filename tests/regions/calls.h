// Runs one export call with its console lines captured, so that the lines can be checked and a
// failing expectation after the call still reaches the console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"

namespace regions_test {

template <class Call>
int32_t quietly(Call&& call) {
  host::Capture quiet;
  return call();
}

template <class Call>
int32_t logged(std::vector<std::string>& lines, Call&& call) {
  host::Capture out;
  const int32_t status = call();
  lines = out.lines();
  return status;
}

}  // namespace regions_test
