// The host's core: its parts live beside this file, one concept each.
