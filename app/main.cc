#include "app/velmorin.h"
#include "readings/readings.h"

// The command line changes nothing, so it is not even looked at.
int main() {
  return velmorin::Velmorin(velmorin::forms::NativePlatform(), velmorin::readings::Present());
}
