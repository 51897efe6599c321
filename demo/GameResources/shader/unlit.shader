{"name": "Demo/Unlit", "properties": [{"name": "_Color", "type": "Color"}]}
