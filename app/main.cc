#include "app/start_up.h"
#include "app/velmorin.h"
#include "readings/readings.h"

// The command line changes nothing, so it is not even looked at.
int main() {
  velmorin::forms::Backend& backend = velmorin::StartUp();
  return velmorin::Velmorin(backend, velmorin::readings::Present());
}
