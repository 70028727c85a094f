// The platform library starts empty; its services land with the shell and the store.
