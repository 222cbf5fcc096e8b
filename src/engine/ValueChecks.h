#pragma once

// The rules every write of the data folder's tables keeps on its values: keys that differ only in
// letter case name one record, and capacities and grades are never below zero.
namespace engine {

void InstallValueRules();

} // namespace engine
