#include "app/start_up.h"
#include "app/velmorin.h"
#include "readings/readings.h"

// The command line changes nothing, so it is not even looked at.
int main() {
  velmorin::forms::Platform& platform = velmorin::StartUp();
  return velmorin::Velmorin(platform, velmorin::readings::Present());
}
