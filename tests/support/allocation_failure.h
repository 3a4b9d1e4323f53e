#pragma once

// Makes an allocation through the no-throw forms of new fail: the one after the next `skip` of them.
// Tests of the allocation-failure path use it, in a death test (the path ends the process). A test
// binary that calls it gets the replacement of those forms, which otherwise allocate as always.
void fail_nothrow_allocation(int skip = 0);
