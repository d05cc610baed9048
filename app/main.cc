#include "app/start_up.h"
#include "app/velmorin.h"
#include "readings/readings.h"

// The command line changes nothing, so it is not even looked at.
int main() {
  velmorin::uptime::Readings& readings = velmorin::readings::Present();
  velmorin::forms::Backend& backend = velmorin::StartUp(readings);
  return velmorin::Velmorin(backend, readings);
}
