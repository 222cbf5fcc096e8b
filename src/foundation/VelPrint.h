#pragma once

// Whether a default printer is set up. When none is, an error box says so and asks the user to
// select one before running a report; every report, preview and print path calls this first.
bool CheckDefaultPrinter();
