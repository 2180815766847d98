// The show: the seven parts in their fixed order.
#pragma once

// Runs the show from part `first_part` (1..7) on the installed platform and
// returns the process exit status. A fatal error ends the run with its
// message and status 1.
int RunShow(int first_part);
