# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "Release")
  file(REMOVE_RECURSE
  "bench/CMakeFiles/bench_planner_autogen.dir/AutogenUsed.txt"
  "bench/CMakeFiles/bench_planner_autogen.dir/ParseCache.txt"
  "bench/CMakeFiles/bench_smoke_autogen.dir/AutogenUsed.txt"
  "bench/CMakeFiles/bench_smoke_autogen.dir/ParseCache.txt"
  "bench/CMakeFiles/bench_table_engine_autogen.dir/AutogenUsed.txt"
  "bench/CMakeFiles/bench_table_engine_autogen.dir/ParseCache.txt"
  "bench/CMakeFiles/kes_benchsupport_autogen.dir/AutogenUsed.txt"
  "bench/CMakeFiles/kes_benchsupport_autogen.dir/ParseCache.txt"
  "bench/bench_planner_autogen"
  "bench/bench_smoke_autogen"
  "bench/bench_table_engine_autogen"
  "bench/kes_benchsupport_autogen"
  "src/CMakeFiles/kes_engine_autogen.dir/AutogenUsed.txt"
  "src/CMakeFiles/kes_engine_autogen.dir/ParseCache.txt"
  "src/CMakeFiles/kes_foundation_autogen.dir/AutogenUsed.txt"
  "src/CMakeFiles/kes_foundation_autogen.dir/ParseCache.txt"
  "src/CMakeFiles/kes_foundation_resources_1_autogen.dir/AutogenUsed.txt"
  "src/CMakeFiles/kes_foundation_resources_1_autogen.dir/ParseCache.txt"
  "src/CMakeFiles/kes_platform_autogen.dir/AutogenUsed.txt"
  "src/CMakeFiles/kes_platform_autogen.dir/ParseCache.txt"
  "src/CMakeFiles/kestrova_autogen.dir/AutogenUsed.txt"
  "src/CMakeFiles/kestrova_autogen.dir/ParseCache.txt"
  "src/kes_engine_autogen"
  "src/kes_foundation_autogen"
  "src/kes_foundation_resources_1_autogen"
  "src/kes_platform_autogen"
  "src/kestrova_autogen"
  )
endif()
