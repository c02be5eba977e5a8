// The viewer engine: its parts live beside this file, one concept each.
