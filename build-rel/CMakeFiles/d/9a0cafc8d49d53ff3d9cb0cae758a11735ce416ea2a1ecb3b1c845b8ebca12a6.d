src/kes_engine_autogen/timestamp: \
  /usr/lib/x86_64-linux-gnu/cmake/Qt6Core/Qt6CoreConfigureFileTemplate.in \
  /work/wt/db/src/CMakeLists.txt \
  /work/wt/db/src/engine/AssignmentLines.cpp \
  /work/wt/db/src/engine/AssignmentLines.h \
  /work/wt/db/src/engine/AssignmentSearch.cpp \
  /work/wt/db/src/engine/AssignmentSearch.h \
  /work/wt/db/src/engine/ClassClash.cpp \
  /work/wt/db/src/engine/ClassClash.h \
  /work/wt/db/src/engine/CombinationSearch.cpp \
  /work/wt/db/src/engine/CombinationSearch.h \
  /usr/bin/cmake
