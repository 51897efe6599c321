{"name": "Kor/ghost/blend_z", "renderQueue": 3000, "properties": [{"name": "_MainTex", "type": "Texture"}, {"name": "_diffusecolor", "type": "Color"}]}
