#include "frame/ticket_ladder.h"

int EscaleraTickets(int puntos, int inicio, int paso) {
  // The test uses the cost before it is raised, the subtraction the raised cost.
  int coste = inicio, tickets = 0;
  while (puntos >= coste) {
    coste += paso;
    puntos -= coste;
    tickets += 1;
  }
  return tickets;
}
