#include "frame/ticket_ladder.h"

int TicketLadder(int points, int start, int step) {
  // The test uses the cost before it is raised, the subtraction the raised cost.
  int cost = start, tickets = 0;
  while (points >= cost) {
    cost += step;
    points -= cost;
    tickets += 1;
  }
  return tickets;
}
